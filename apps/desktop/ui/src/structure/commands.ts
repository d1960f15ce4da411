export {};

// The writing commands of the Structure and classification views.
declare module '../records' {
  interface Commands {
    create_sleeve: {
      args: { sleeveId: string; name: string; role: string | null; notesMarkdown: string | null };
      result: SleeveSummary[];
    };
    update_sleeve: { args: { sleeveId: string; name: string; role: string; notesMarkdown: string }; result: SleeveSummary[] };
    delete_sleeve: { args: { sleeveId: string }; result: SleeveSummary[] };
    add_symbol_to_sleeve: { args: { sleeveId: string; symbol: string }; result: SleeveSummary[] };
    remove_symbol_from_sleeve: { args: { sleeveId: string; symbol: string }; result: SleeveSummary[] };
    create_category: { args: { name: string }; result: string[] };
    rename_category: { args: { oldCategory: string; newCategory: string }; result: string[] };
    delete_category: { args: { name: string }; result: string[] };
    update_symbol_category: { args: { symbol: string; newCategory: string }; result: string };
  }
}
