// The page's entry is kept small: it asks for what the first screen shows
// and, while those answers come, the rest of the page (a second script) is
// fetched and compiled; the screen then draws from the answers kept.
import { warmFormats } from './format';
import { askForFirstScreen } from './app/firstScreen';
import { newQueryClient } from './hostQueries';

const client = newQueryClient();
void askForFirstScreen(client).then(() => setTimeout(warmFormats, 0));
void import('./mount').then(({ mountApp }) => mountApp(client));
