import { Screen } from '../components/Screen';

// planted: a domain folder importing a component
export const receipt = Screen;
