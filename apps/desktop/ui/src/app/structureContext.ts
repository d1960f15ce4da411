import type { ActionDialogKind } from '../errors';
import type { DataSource, PortfolioSymbolRow } from '../records';
import type { Announce } from './useAnnouncer';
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
  /** Says an outcome that has no live region where it is shown. */
  announce: Announce;
}
