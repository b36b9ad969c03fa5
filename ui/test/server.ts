import { setupServer } from 'msw/node';

// One msw server for the page tests; each test adds the handlers it needs with server.use().
export const server = setupServer();
export const SERVICE = 'https://service.test';
