import { unit } from './units';

export const money = () => unit();
