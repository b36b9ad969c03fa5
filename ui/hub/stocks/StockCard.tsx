import { StockLogo } from './StockLogo';
import { changePercentText, isNegativeChange, type StockQuote } from './stockQuote';
import { twoDecimals } from './twoDecimals';

interface StockCardProps {
  stock: StockQuote;
  onCompare: () => void;
}

function Figure({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex min-w-0 flex-col">
      <span className="font-mono text-[10px] tracking-widest text-[#7c7c7c] uppercase">{label}</span>
      <span className="truncate font-mono text-xs text-[#eaeaea]">{twoDecimals(value)}</span>
    </div>
  );
}

export function StockCard({ stock, onCompare }: StockCardProps) {
  const negative = isNegativeChange(stock.changePercent);
  return (
    <article data-testid="stock-card" className="flex flex-col gap-3 rounded-2xl border border-white/5 bg-[#0f0f0f] p-4">
      <div className="flex items-center gap-3">
        <StockLogo ticker={stock.symbol} />
        <div className="flex min-w-0 flex-col">
          <span className="truncate font-display text-lg font-bold text-white">{stock.symbol}</span>
          <span data-testid="change-percent" className={`font-mono text-xs ${negative ? 'text-red-500' : 'text-green-500'}`}>
            {changePercentText(stock.changePercent)}
          </span>
        </div>
      </div>
      <div className="grid grid-cols-3 gap-2">
        <Figure label="Open" value={stock.open} />
        <Figure label="High" value={stock.high} />
        <Figure label="Low" value={stock.low} />
      </div>
      <p className="font-mono text-xs text-[#888]">Prev: {twoDecimals(stock.prevClose)}</p>
      <button
        type="button"
        onClick={onCompare}
        className="w-full rounded-xl bg-white/10 py-2 font-mono text-xs font-bold tracking-widest text-white transition hover:bg-white/20"
      >
        Compare
      </button>
    </article>
  );
}
