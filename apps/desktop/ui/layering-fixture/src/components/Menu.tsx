import { total } from '../screens/till/total';

// planted: a shared component importing a screen's folder
export const Menu = total;
