import { useHostWrite } from '../../app/hostHooks';
import { chosenPaths } from '../../app/usePositionsImport';
import { csvFilter, type ActionRunner } from './actionRunner';
import { enrichmentMessage, firstPath } from './settings';

/** The imports of Settings: transaction histories, yields, and the category lookup file. */
export function useImportActions({ run }: ActionRunner) {
  // Sent without a source: the host applies them to the user's database.
  const writeUser = useHostWrite(null);

  const importTransactions = () =>
    run('transactions', {
      noun: 'transaction import',
      gated: true,
      classify: true,
      busy: 'Importing transactions…',
      consoleText: 'import_transaction_csvs failed',
      choose: {
        options: { multiple: true, filters: csvFilter },
        pick: (answer) => {
          console.info('Import transaction CSV selection:', answer);
          const paths = chosenPaths(answer);
          return paths.length > 0 ? paths : null;
        },
        cancelled: 'No CSV files selected.',
      },
      call: async (csvPaths) => ({ message: '', result: await writeUser('import_transaction_csvs', { csvPaths }) }),
      failure: 'Transaction import failed:',
    });

  const importYields = () =>
    run('yields', {
      noun: 'yields import',
      gated: true,
      classify: true,
      busy: 'Importing yields…',
      consoleText: 'import_yields_from_csv failed',
      choose: {
        options: { multiple: false, filters: csvFilter },
        pick: (answer) => {
          console.info('Import yields CSV selection:', answer);
          return typeof answer === 'string' && answer !== '' ? answer : null;
        },
        cancelled: 'No CSV file selected.',
      },
      call: async (yieldsCsvPath) => ({ message: '', result: await writeUser('import_yields_from_csv', { yieldsCsvPath }) }),
      failure: 'Yields import failed.',
    });

  const enrich = () =>
    run('enrichment', {
      noun: 'enrichment',
      gated: true,
      classify: true,
      busy: 'Enriching categories...',
      consoleText: 'enrich_portfolio_with_categories failed',
      choose: {
        options: {
          multiple: false,
          filters: [{ name: 'Lookup CSV', extensions: ['csv'] }],
          title: 'Select symbols_with_categories.csv',
        },
        pick: firstPath,
        cancelled: 'No file selected.',
      },
      call: async (lookupCsvPath) => {
        const result = await writeUser('enrich_portfolio_with_categories', { lookupCsvPath });
        return { message: enrichmentMessage(result), result };
      },
      failure: 'Enrichment failed.',
    });

  return { importTransactions, importYields, enrich };
}
