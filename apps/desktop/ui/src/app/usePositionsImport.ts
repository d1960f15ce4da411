import { useCallback, useEffect, useState } from 'react';
import { hasBridge, openFileDialog } from '../bridge';
import { classifyCommandError, CommandFailure, type ActionDialogKind } from '../errors';
import type { DataSource, HoldingsImportResult } from '../records';
import { useHostWrite } from './hostHooks';

export interface PositionsImportStatus {
  busy: boolean;
  summary: HoldingsImportResult | null;
  message: string;
  /** Why the last import failed; `message` then names what failed. */
  failure?: CommandFailure;
}

/** The control an import was started from, where its outcome is said. */
export type ImportPlace = 'firstSteps' | 'settings';

const idle: PositionsImportStatus = { busy: false, summary: null, message: '' };

const message = (text: string): PositionsImportStatus => ({ busy: false, summary: null, message: text });

/** A single chosen path becomes a list of one; a cancelled dialog none. */
export function chosenPaths(selection: string | string[] | null | undefined): string[] {
  if (selection == null) return [];
  return Array.isArray(selection) ? selection : [selection];
}

interface Options {
  dataSource: DataSource;
  showActionDialog: (kind: ActionDialogKind) => void;
  /** After a successful import (whose write has had everything of the user's database read again). */
  afterImport: () => void;
}

export function usePositionsImport({ dataSource, showActionDialog, afterImport }: Options) {
  const [status, setStatus] = useState<PositionsImportStatus>(idle);
  const [place, setPlace] = useState<ImportPlace | null>(null);
  const write = useHostWrite(null);
  // An outcome tells of the database it was for: another source's is gone.
  useEffect(() => setStatus(idle), [dataSource]);

  /** Resolves with what the import stored, else null. */
  const importPositions = useCallback(async (from: ImportPlace): Promise<HoldingsImportResult | null> => {
    setPlace(from);
    if (dataSource === 'Demo') {
      showActionDialog('demo_readonly');
      return null;
    }
    if (!hasBridge()) {
      setStatus(message('Desktop build required for CSV import.'));
      return null;
    }
    let summary: HoldingsImportResult;
    try {
      const selection = await openFileDialog({ multiple: true, filters: [{ name: 'CSV Files', extensions: ['csv'] }] });
      console.info('Import CSV selection:', selection);
      const csvPaths = chosenPaths(selection);
      if (csvPaths.length === 0) {
        setStatus(message('No CSV files selected.'));
        return null;
      }
      setStatus({ busy: true, summary: null, message: 'Importing CSVs…' });
      summary = await write('import_fidelity_csvs', { csvPaths });
      setStatus({ busy: false, summary, message: '' });
    } catch (error) {
      console.error('import_fidelity_csvs failed', error);
      const kind = classifyCommandError(error);
      if (kind) {
        setStatus(idle);
        showActionDialog(kind);
      } else {
        setStatus({ ...message('CSV import failed:'), failure: CommandFailure.of(error) });
      }
      return null;
    }
    afterImport();
    return summary;
  }, [dataSource, showActionDialog, write, afterImport]);

  /** Forgets the last outcome (a restore replaced the database it told of). */
  const clear = useCallback(() => setStatus(idle), []);

  /** The outcome to show at the control `at`: only the one the import was started from says it. */
  const statusAt = useCallback((at: ImportPlace) => (place === at ? status : idle), [place, status]);

  return { status, statusAt, importPositions, clear };
}
