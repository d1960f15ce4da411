import type { ActionDialogKind } from '../errors';
import type { DataSource, PortfolioSymbolRow } from '../records';
import type { ShowFailure, ShowMessage } from './useMessageBar';

/** What the Structure screen's actions share with the root component. */
export interface StructureContext {
  dataSource: DataSource;
  holdings: readonly PortfolioSymbolRow[];
  /** The broker's pending-activity line: in the portfolio's total, no holding (counted with unsleeved capital). */
  pending: number;
  showActionDialog: (kind: ActionDialogKind) => void;
  showMessage: ShowMessage;
  showFailure: ShowFailure;
}
