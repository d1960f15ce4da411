import type { Price } from './shop/prices';

// planted: a type from a domain folder at the bottom
export type Record = { price: Price };
