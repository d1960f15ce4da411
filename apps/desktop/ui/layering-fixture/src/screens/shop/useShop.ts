import { price } from '../../prices/price';
import { session } from '../session';
import { total } from '../till/total';

// planted: one screen importing another's folder
export const useShop = () => [session, price, total()];
