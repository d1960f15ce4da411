import type { ActionDialogKind } from '../errors';
import type { DataSource, PortfolioSymbolRow } from '../records';
import type { ShowMessage } from './useMessageBar';

/** What the Structure screen's actions share with the root component. */
export interface StructureContext {
  dataSource: DataSource;
  holdings: readonly PortfolioSymbolRow[];
  showActionDialog: (kind: ActionDialogKind) => void;
  showMessage: ShowMessage;
}
