import { Shelf } from './shop/Shelf';

export const screens = [Shelf];
