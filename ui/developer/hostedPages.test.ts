import { describe, expect, it } from 'vitest';
import { settings } from '../foundation/platform';
import { publicPageAddress } from './hostedPages';

describe('public page address', () => {
  const base = settings.appHostingBaseUrl.replace(/\/+$/, '');
  it.each([
    ['demo', `${base}/demo/current`],
    ['My App', `${base}/My%20App/current`],
    // A name cannot leave its own folder of the hosting site.
    ['../admin', `${base}/..%2Fadmin/current`],
    ['a?b#c', `${base}/a%3Fb%23c/current`],
  ])('%j → %s', (name, address) => {
    expect(publicPageAddress(name)).toBe(address);
    expect(new URL(publicPageAddress(name)).pathname.startsWith(new URL(`${base}/`).pathname)).toBe(true);
  });

  it('has one "/" after a base that ends with one', () => {
    expect(settings.appHostingBaseUrl.endsWith('/')).toBe(true);
    expect(publicPageAddress('demo')).not.toContain('//demo');
  });
});
