import { money } from './format';

// planted: a cycle at the bottom
export const unit = () => (money ? 1 : 0);
