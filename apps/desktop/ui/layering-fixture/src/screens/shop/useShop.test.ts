import { total } from '../till/total';
import { useShop } from './useShop';

// a test may import whatever it exercises
export const checked = useShop().includes(total());
