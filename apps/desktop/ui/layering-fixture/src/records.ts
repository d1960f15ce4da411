import type { Price } from './prices/price';

// planted: a type from a shared folder at the bottom
export type Record = { price: Price };
