import { useShop } from '../shop/useShop';

export const Screen = useShop;
