import { sum } from '../till/sum';
import { price } from './prices';

// a test may import whatever it exercises
export const checked = sum === price;
