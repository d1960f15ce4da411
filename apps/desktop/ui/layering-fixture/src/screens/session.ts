import { useSession } from '../app/useSession';
import { total } from './till/total';

// planted: what the screens share importing one screen's folder
export const session = [useSession, total];
