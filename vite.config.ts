import { readFileSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { resolveSettings } from './settings.config';

const outDir = resolve(__dirname, 'out');

// Only the woff2 font files are shipped: both web engines read them, and leaving out
// the woff/ttf fallbacks keeps the asset store small.
function woff2Only(): Plugin {
  const fallback = /,\s*url\([^)]*\.(?:woff|ttf)\)\s*format\(['"](?:woff|truetype)['"]\)/g;
  return {
    name: 'zandel-woff2-only',
    enforce: 'pre',
    transform(code, id) {
      if (!id.endsWith('.css')) return null;
      if (!id.includes('@fontsource') && !id.includes('katex')) return null;
      return { code: code.replace(fallback, ''), map: null };
    },
  };
}

// Every route has its own HTML document, like a static export: /login is served by
// login.html and so on. They all boot the same single-page app; the not-found pages
// get their own title and are kept out of search indexes.
function routeDocuments(): Plugin {
  // The folder this build writes to (`vite build --outDir` may move it away from out/).
  let builtDir = outDir;
  return {
    name: 'zandel-route-documents',
    apply: 'build',
    configResolved(config) {
      builtDir = resolve(config.root, config.build.outDir);
    },
    closeBundle() {
      const index = readFileSync(resolve(builtDir, 'index.html'), 'utf8');
      for (const page of ['login', 'signup', 'home']) {
        writeFileSync(resolve(builtDir, `${page}.html`), index);
      }
      const notFound = index
        .replace(/<title>[^<]*<\/title>/, '<title>404: This page could not be found.</title>')
        .replace('<meta charset="UTF-8" />', '<meta charset="UTF-8" />\n    <meta name="robots" content="noindex" />');
      for (const page of ['404', '_not-found']) {
        writeFileSync(resolve(builtDir, `${page}.html`), notFound);
      }
    },
  };
}

export default defineConfig(() => {
  const settings = resolveSettings(process.env);
  return {
    root: resolve(__dirname, 'ui'),
    publicDir: resolve(__dirname, 'assets'),
    base: '/',
    plugins: [woff2Only(), react(), tailwindcss(), routeDocuments()],
    define: {
      __ZANDEL_SETTINGS__: JSON.stringify(settings),
    },
    build: {
      outDir,
      emptyOutDir: true,
      target: 'es2022',
      assetsInlineLimit: 0,
      chunkSizeWarningLimit: 1500,
    },
    server: { port: 3000, strictPort: true },
  };
});
