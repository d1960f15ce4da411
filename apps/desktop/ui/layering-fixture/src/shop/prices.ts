import { sum } from '../till/sum';

export type Price = number;

// planted: one domain folder importing another
export const price: Price = sum();
