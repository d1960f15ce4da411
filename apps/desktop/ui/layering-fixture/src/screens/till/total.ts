import { money } from '../../format';

export const total = () => money();
