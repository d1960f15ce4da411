import { screens } from './screens/table';

export const App = screens;
