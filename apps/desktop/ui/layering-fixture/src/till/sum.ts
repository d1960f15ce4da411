import { money } from '../format';

export const sum = () => money();
