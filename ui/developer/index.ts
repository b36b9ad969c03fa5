// Public surface of this feature: the dashboard's tool registry loads it on first entry.
export { DeveloperPlatform } from './DeveloperPlatform';
