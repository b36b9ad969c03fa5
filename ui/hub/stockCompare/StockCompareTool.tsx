// Sets a listed stock against a typed ticker and shows the service's comparison.
import { useRef, useState, type ReactNode } from 'react';
import { Activity, ArrowRight, BrainCircuit, Clock, RefreshCw, Search, TrendingDown, TrendingUp } from 'lucide-react';
import { Markdown } from '../../foundation/render';
import { StockLogo } from '../stocks/StockLogo';
import { isNegativeChange, type StockQuote } from '../stocks/stockQuote';
import { twoDecimals } from '../stocks/twoDecimals';
import { useWideWindow } from '../../foundation/ui';
import { compareStocks } from './compareStocksRequest';
import { DISCLAIMERS } from './disclaimers';
import { tickerInput, type ComparisonOutcome, type StockComparison } from './stockComparison';

interface StockCompareToolProps {
  baseStock: StockQuote;
  accountID: string;
}

type Phase = 'input' | 'loading' | 'analysis';

export function StockCompareTool({ baseStock, accountID }: StockCompareToolProps) {
  const [ticker, setTicker] = useState('');
  const [phase, setPhase] = useState<Phase>('input');
  const [result, setResult] = useState<ComparisonOutcome>('');
  const [focused, setFocused] = useState(false);
  const [column, setColumn] = useState<'base' | 'target'>('base');
  const field = useRef<HTMLInputElement>(null);
  const wide = useWideWindow();

  const analyse = async () => {
    if (ticker === '') return;
    setPhase('loading');
    setResult(await compareStocks(accountID, baseStock.symbol, ticker));
    setPhase('analysis');
  };

  return (
    <div className="mx-auto flex w-full flex-col gap-6 md:max-w-3xl">
      <h2 className="flex items-center gap-2 font-mono text-xs tracking-[0.3em] text-[#888]">
        <Activity size={14} aria-hidden />
        Comparative Analysis
      </h2>

      {phase === 'input' && (
        <>
          <div className="relative grid grid-cols-1 overflow-hidden rounded-3xl border border-white/5 bg-[#0f0f0f] md:grid-cols-2">
            <section className="flex flex-col items-center gap-3 border-white/5 p-8 md:border-r">
              <span className="font-mono text-[10px] tracking-widest text-[#666]">Selected Asset</span>
              <StockLogo ticker={baseStock.symbol} size={64} />
              <span className="font-display text-5xl font-bold text-white">{baseStock.symbol}</span>
              <span className="font-mono text-[#aaa]">${twoDecimals(baseStock.price)}</span>
              <ChangePill changePercent={baseStock.changePercent} />
            </section>
            {wide && (
              <span className="absolute top-1/2 left-1/2 flex h-10 w-10 -translate-x-1/2 -translate-y-1/2 items-center justify-center rounded-full border border-white/10 bg-black font-mono text-xs font-bold text-white">
                VS
              </span>
            )}
            <section
              onClick={() => field.current?.focus()}
              className={`flex cursor-text flex-col items-center gap-3 p-8 ${focused ? 'bg-white/[0.03]' : ''}`}
            >
              <span className="font-mono text-[10px] tracking-widest text-[#666]">Compare With</span>
              {ticker.length > 2 ? (
                <StockLogo ticker={ticker} size={64} />
              ) : (
                <span
                  data-testid="ticker-placeholder"
                  className={`flex h-16 w-16 items-center justify-center rounded-full border-2 border-dashed ${focused ? 'border-white/60 text-white' : 'border-white/20 text-[#666]'}`}
                >
                  <Search size={22} aria-hidden />
                </span>
              )}
              <input
                ref={field}
                type="text"
                aria-label="Ticker to compare"
                autoFocus
                value={ticker}
                maxLength={5}
                placeholder="TICKER"
                onChange={(event) => setTicker(tickerInput(event.target.value))}
                onFocus={() => setFocused(true)}
                onBlur={() => setFocused(false)}
                className="w-full bg-transparent text-center font-display text-5xl font-bold text-white uppercase placeholder:text-[#333] focus:outline-none"
              />
              {ticker === '' && <span className="font-mono text-[10px] tracking-widest text-[#666]">TYPE SYMBOL</span>}
            </section>
          </div>
          <button
            type="button"
            disabled={ticker === ''}
            onClick={() => void analyse()}
            className="flex items-center justify-center gap-2 rounded-2xl bg-white py-4 font-mono text-sm font-bold tracking-widest text-black disabled:opacity-30"
          >
            INITIATE ANALYSIS <ArrowRight size={16} aria-hidden />
          </button>
        </>
      )}

      {phase === 'loading' && (
        <div className="flex flex-col items-center gap-4 py-16">
          <div className="relative flex h-24 w-24 items-center justify-center">
            <span className="absolute inset-0 animate-spin rounded-full border-2 border-white/10 border-t-white" />
            <span className="absolute inset-3 animate-spin rounded-full border-2 border-white/10 border-b-blue-400 [animation-direction:reverse]" />
            <BrainCircuit size={28} className="animate-pulse text-white" aria-hidden />
          </div>
          <h3 className="font-display text-2xl font-bold text-white">Processing Data</h3>
          <p className="font-mono text-xs text-[#888]">
            Analyzing: {baseStock.symbol} x {ticker}
          </p>
        </div>
      )}

      {phase === 'analysis' && (
        <>
          <article className="flex flex-col gap-6 rounded-3xl border border-white/5 bg-[#0f0f0f] p-6 text-white">
            <header className="flex items-start justify-between gap-4">
              <div className="flex flex-col gap-1">
                <p className="font-display text-3xl font-bold">
                  <span className="text-[#888]">{baseStock.symbol}</span> <span className="text-base text-[#666]">vs</span> <span>{ticker}</span>
                </p>
                <span className="font-mono text-xs text-[#888]">AI Comparative Analysis</span>
              </div>
              {wide && <span className="font-mono text-xs text-[#888]">{new Date().toLocaleDateString(undefined, { dateStyle: 'short' })}</span>}
            </header>
            {typeof result === 'string' ? (
              <div data-testid="comparison-text">
                <Markdown text={result} variant="math" />
              </div>
            ) : (
              <ComparisonDetails
                comparison={result}
                baseTicker={baseStock.symbol}
                typedTicker={ticker}
                wide={wide}
                column={column}
                onColumn={setColumn}
              />
            )}
          </article>
          <button
            type="button"
            onClick={() => {
              setTicker('');
              setPhase('input');
            }}
            className="flex items-center justify-center gap-2 self-center rounded-full border border-white/10 bg-white/5 px-6 py-3 text-sm text-white hover:bg-white/10"
          >
            <RefreshCw size={16} aria-hidden />
            Start New Comparison
          </button>
        </>
      )}
    </div>
  );
}

function ChangePill({ changePercent }: { changePercent: string }) {
  const negative = isNegativeChange(changePercent);
  const Trend = negative ? TrendingDown : TrendingUp;
  return (
    <span
      data-testid="base-change"
      className={`flex items-center gap-1 rounded-full px-3 py-1 font-mono text-xs ${negative ? 'bg-red-500/10 text-red-400' : 'bg-green-500/10 text-green-400'}`}
    >
      <Trend size={14} aria-label={negative ? 'falling' : 'rising'} />
      {changePercent}
    </span>
  );
}

interface DetailsProps {
  comparison: StockComparison;
  baseTicker: string;
  typedTicker: string;
  wide: boolean;
  column: 'base' | 'target';
  onColumn: (column: 'base' | 'target') => void;
}

function ComparisonDetails({ comparison, baseTicker, typedTicker, wide, column, onColumn }: DetailsProps) {
  const baseColumn = <StockColumn ticker={baseTicker} pros={comparison.interestedStockPros} cons={comparison.interestedStockCons} />;
  const typedColumn = <StockColumn ticker={typedTicker} pros={comparison.comparedStockPros} cons={comparison.comparedStockCons} />;
  return (
    <>
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
        <Outlook label="Short Term Outlook" tone="text-blue-400" icon={<Clock size={14} aria-hidden />} pick={comparison.recommendedShortTerm} reason={comparison.reasonForShortTermRecommendation} />
        <Outlook label="Long Term Outlook" tone="text-purple-400" icon={<TrendingUp size={14} aria-hidden />} pick={comparison.recommendedLongTerm} reason={comparison.reasonForLongTermRecommendation} />
      </div>
      <div className="flex items-center justify-between">
        <span className="flex items-center gap-2 font-mono text-xs tracking-widest text-[#888]">
          <Activity size={14} aria-hidden />
          Deep Dive
        </span>
        {!wide && (
          <div role="group" aria-label="Stock shown" className="flex rounded-full bg-white/5 p-1 font-mono text-xs">
            {(['base', 'target'] as const).map((which) => (
              <button
                key={which}
                type="button"
                aria-pressed={column === which}
                onClick={() => onColumn(which)}
                className={`rounded-full px-3 py-1 ${column === which ? 'bg-white text-black' : 'text-[#888]'}`}
              >
                {which === 'base' ? baseTicker : typedTicker}
              </button>
            ))}
          </div>
        )}
      </div>
      {wide ? (
        <div className="grid grid-cols-2 gap-6">
          {baseColumn}
          {typedColumn}
        </div>
      ) : column === 'base' ? (
        baseColumn
      ) : (
        typedColumn
      )}
      <footer className="flex flex-col gap-2 border-t border-white/10 pt-4">
        {DISCLAIMERS.map((disclaimer) => (
          <p key={disclaimer} className="text-[9px] leading-[1.4] text-[#777]">
            {disclaimer}
          </p>
        ))}
      </footer>
    </>
  );
}

function Outlook({ label, tone, icon, pick, reason }: { label: string; tone: string; icon: ReactNode; pick: string; reason: string }) {
  return (
    <section className="flex flex-col gap-2 rounded-2xl border border-white/5 bg-black/40 p-5">
      <span className={`flex items-center gap-2 font-mono text-[10px] tracking-widest ${tone}`}>
        {icon}
        {label}
      </span>
      <span className="font-display text-3xl font-black text-white">{pick}</span>
      <p className="border-t border-white/10 pt-2 text-sm text-[#aaa]">{reason}</p>
    </section>
  );
}

function StockColumn({ ticker, pros, cons }: { ticker: string; pros: string[]; cons: string[] }) {
  return (
    <section data-testid={`column-${ticker}`} className="flex flex-col gap-3">
      <span className="flex items-center gap-2 font-display font-bold">
        <StockLogo ticker={ticker} size={24} />
        {ticker}
      </span>
      <span className="font-mono text-[10px] tracking-widest text-green-400">Strengths</span>
      <ul className="flex flex-col gap-1">
        {pros.map((item, index) => (
          <li key={index} className="flex items-start gap-2 text-sm text-[#ccc]">
            <span className="mt-1.5 h-1.5 w-1.5 shrink-0 rounded-full bg-green-400" />
            {item}
          </li>
        ))}
      </ul>
      <span className="font-mono text-[10px] tracking-widest text-red-400">Weaknesses</span>
      <ul className="flex flex-col gap-1">
        {cons.map((item, index) => (
          <li key={index} className="flex items-start gap-2 text-sm text-[#ccc]">
            <span className="mt-1.5 h-1.5 w-1.5 shrink-0 rounded-full bg-red-400" />
            {item}
          </li>
        ))}
      </ul>
    </section>
  );
}
