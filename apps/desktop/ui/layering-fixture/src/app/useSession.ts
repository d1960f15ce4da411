import type { Record } from '../records';
import { price } from '../prices/price';

// planted: a session hook importing a shared folder
export const useSession = (): Record => ({ price });
