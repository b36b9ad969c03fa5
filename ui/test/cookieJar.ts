/** Every cookie of the document as a name → value map, values as stored (still encoded). */
export function cookieJar(): Record<string, string> {
  const jar: Record<string, string> = {};
  for (const pair of document.cookie.split('; ')) {
    if (pair === '') continue;
    const separator = pair.indexOf('=');
    jar[pair.slice(0, separator)] = pair.slice(separator + 1);
  }
  return jar;
}
