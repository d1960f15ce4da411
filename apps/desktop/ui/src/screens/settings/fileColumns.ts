// The columns the lookup and yields readers look for, by the names of their
// header row, so that Settings can say what a file needs and offer an empty one.

export interface FileColumns {
  /** Columns a file must have. */
  needed: readonly string[];
  /** Columns read when present. */
  optional: readonly string[];
  templateName: string;
}

export const lookupColumns: FileColumns = {
  needed: ['Symbol', 'Description', 'number_of_shares', 'PE(TTM)', 'Yield (TTM)', 'current_price'],
  optional: ['Category', 'current value'],
  templateName: 'symbols_with_categories.csv',
};

export const yieldsColumns: FileColumns = {
  needed: ['Symbol', 'Description', '30-day SEC yield', '12-month yield'],
  optional: ['Value', 'ticker'],
  templateName: 'yields_template.csv',
};

/** A file of the header row alone: every column, the needed ones first (no name holds a comma or a quote). */
export function templateCsv(columns: FileColumns): string {
  return `${[...columns.needed, ...columns.optional].join(',')}\n`;
}

/** Where the window puts a saved template: the Downloads folder, under a name of its own when one is taken. */
export function templateSavedMessage(templateName: string): string {
  return `✓ Saved ${templateName} to your Downloads folder (a number is added to the name when that file exists).`;
}
