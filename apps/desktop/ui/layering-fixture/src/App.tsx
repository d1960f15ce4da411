import { Screen } from './components/Screen';

export const App = Screen;
