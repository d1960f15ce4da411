// The page's entry is kept small: it sends the start-up calls and, once the
// calls that follow from their first answers have left, builds the first
// screen's number and date formats, all while the rest of the page, a second
// script, is still being fetched and compiled.
import { sendStartupCalls } from './app/startupCalls';
import { warmFormats } from './format';

void sendStartupCalls().then(() => setTimeout(warmFormats, 0));
void import('./mount').then(({ mountApp }) => mountApp());
