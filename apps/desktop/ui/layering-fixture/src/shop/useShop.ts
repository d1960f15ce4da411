import { useSession } from '../app/useSession';
import { price } from './prices';

export const useShop = () => [useSession(), price];
