/** Hands a text to the webview as a file download through a temporary link. */
export function downloadText(text: string, type: string, fileName: string): void {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The webview reads the blob after the click returns; release it a moment later.
  window.setTimeout(() => URL.revokeObjectURL(url), 1000);
}
