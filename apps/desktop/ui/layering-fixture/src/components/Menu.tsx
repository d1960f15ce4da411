import { App } from '../App';

// planted: a component importing the root
export const Menu = App;
