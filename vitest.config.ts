import { resolve } from 'node:path';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { settingDefaults } from './settings.config';

// Page unit and component tests: jsdom, Testing Library and msw, with the default settings.
export default defineConfig({
  plugins: [react()],
  define: {
    __ZANDEL_SETTINGS__: JSON.stringify({ ...settingDefaults, ZANDEL_SERVICE_BASE_URL: 'https://service.test' }),
  },
  test: {
    root: resolve(__dirname),
    include: ['ui/**/*.test.{ts,tsx}'],
    environment: 'jsdom',
    globals: true,
    setupFiles: ['ui/test/setup.ts'],
    css: false,
    restoreMocks: true,
  },
});
