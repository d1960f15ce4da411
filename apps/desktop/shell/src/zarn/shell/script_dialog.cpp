/*
 * Shows the page's alert and confirm as GTK message dialogs. The signal handler builds the dialog
 * and returns at once; the answer comes later to the response handler, which passes it on and
 * closes both sides. The request is all that travels between the two, held by a reference that the
 * signal connection owns.
 */
#include "zarn/shell/script_dialog.hpp"

#include "zarn/shell/app_name.hpp"

namespace zarn::shell {

namespace {

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* request = static_cast<WebKitScriptDialog*>(data);
  // Only a confirm carries an answer. Escape or the window's close button gives a response other
  // than OK, so it counts as declined.
  if (webkit_script_dialog_get_dialog_type(request) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
    webkit_script_dialog_confirm_set_confirmed(request, response == GTK_RESPONSE_OK);
  }
  webkit_script_dialog_close(request);
  // Comes last: destroying the dialog drops the connection and with it the reference to the
  // request.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* request, gpointer) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(request);
  // The page asks for no text and sets no leave-page question: those keep the engine's own.
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  const bool alert = type == WEBKIT_SCRIPT_DIALOG_ALERT;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // The page's text goes in through "%s", so a percent sign in it is not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(
      GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      alert ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION,
      alert ? GTK_BUTTONS_OK : GTK_BUTTONS_OK_CANCEL, "%s",
      webkit_script_dialog_get_message(request));
  gtk_window_set_title(GTK_WINDOW(dialog), kAppName);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  // The page waits for the answer; the request lives until the dialog closes.
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(on_response), webkit_script_dialog_ref(request),
      [](gpointer data, GClosure*) {
        webkit_script_dialog_unref(static_cast<WebKitScriptDialog*>(data));
      },
      GConnectFlags{});
  gtk_widget_show(dialog);
  // TRUE tells WebKit the dialog is handled, so its own does not open as well.
  return TRUE;
}

}  // namespace

void own_script_dialogs(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
}

}  // namespace zarn::shell
