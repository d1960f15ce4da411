import { Menu } from '../../components/Menu';
import { useShop } from './useShop';

export const Shelf = [Menu, useShop];
