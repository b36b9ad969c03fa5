// The desktop shell's asset lookup, applied to the out/ directory: the same request
// path finds the same page here as in the app.

/** The path part of a request target, without query and fragment. */
export function requestPath(target: string): string {
  const end = target.search(/[?#]/);
  return end === -1 ? target : target.slice(0, end);
}

/**
 * The out/-relative file names to try for a request path, in order, or null when the
 * path cannot name an asset (a malformed escape, a ".." segment, a NUL character).
 */
export function lookupCandidates(path: string): string[] | null {
  const trimmed = path.endsWith('/') ? path.slice(0, -1) : path;
  let decoded: string;
  try {
    decoded = decodeURIComponent(trimmed);
  } catch {
    return null;
  }
  if (decoded === '') return ['index.html'];
  const relative = decoded.startsWith('/') ? decoded.slice(1) : decoded;
  // Never leave out/: refuse parent segments (either slash) and NUL after decoding.
  if (relative.includes('\0') || relative.split(/[/\\]/).includes('..')) return null;
  return [relative, `${relative}.html`, `${relative}/index.html`, 'index.html'];
}

/** The first candidate that is an existing regular file, or null. */
export function findAsset(path: string, isFile: (relative: string) => boolean): string | null {
  const candidates = lookupCandidates(path);
  if (!candidates) return null;
  return candidates.find((candidate) => isFile(candidate)) ?? null;
}

const CONTENT_TYPES: Record<string, string> = {
  html: 'text/html; charset=utf-8',
  js: 'text/javascript; charset=utf-8',
  mjs: 'text/javascript; charset=utf-8',
  css: 'text/css; charset=utf-8',
  woff2: 'font/woff2',
  woff: 'font/woff',
  ttf: 'font/ttf',
  svg: 'image/svg+xml',
  ico: 'image/x-icon',
  png: 'image/png',
  json: 'application/json',
  txt: 'text/plain; charset=utf-8',
  map: 'application/json',
};

export function contentTypeFor(file: string): string {
  const extension = file.slice(file.lastIndexOf('.') + 1).toLowerCase();
  return CONTENT_TYPES[extension] ?? 'application/octet-stream';
}
