import { Menu } from '../components/Menu';

// planted: a shared folder importing a component
export const rate = [Menu];
