import type { Record } from '../records';
import { price } from '../shop/prices';

// planted: a session hook importing a domain folder
export const useSession = (): Record => ({ price });
