import { useState } from 'react';
import { settings } from '../../foundation/platform';

/** The ticker's own logo address: the base URL, the ticker and ".png". */
export function stockLogoUrl(ticker: string): string {
  return `${settings.stockLogoBaseUrl}${ticker}.png`;
}

interface StockLogoProps {
  ticker: string;
  size?: number;
}

/** A round logo box; a logo that fails to load shows the fallback image instead. */
export function StockLogo({ ticker, size = 50 }: StockLogoProps) {
  // The failure belongs to one ticker: a new ticker tries its own image again.
  const [failedTicker, setFailedTicker] = useState<string | null>(null);
  const failed = failedTicker === ticker;
  return (
    <span
      className="inline-flex shrink-0 items-center justify-center overflow-hidden rounded-full bg-white shadow-lg shadow-black/50"
      style={{ width: size, height: size }}
    >
      <img
        src={failed ? settings.stockLogoFallback : stockLogoUrl(ticker)}
        alt={`${ticker} logo`}
        className="h-full w-full object-contain"
        onError={() => {
          if (!failed) setFailedTicker(ticker);
        }}
      />
    </span>
  );
}
