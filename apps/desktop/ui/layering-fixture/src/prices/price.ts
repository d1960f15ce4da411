import { rate } from '../tax/rate';

export type Price = number;

// planted: one shared folder importing another
export const price: Price = rate.length;
