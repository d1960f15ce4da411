import { App } from '../../App';

// planted: a screen importing the root
export const Receipt = App;
