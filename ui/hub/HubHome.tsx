import { ArrowLeft } from 'lucide-react';
import { Calculator } from './calculator/Calculator';
import type { CalculatorState } from './calculator/useCalculator';
import { hubPictures } from './hubPictures';
import { StockCard } from './stocks/StockCard';
import type { StockQuote } from './stocks/stockQuote';
import { ToolCard } from './ToolCard';

interface HubHomeProps {
  calculator: CalculatorState;
  stocks: StockQuote[];
  onBack: () => void;
  onOpen: (view: 'snap' | 'compare' | 'understand') => void;
  onCompareStock: (stock: StockQuote) => void;
}

/** The hub's home content: calculator, the three tools and the stock cards. */
export function HubHome({ calculator, stocks, onBack, onOpen, onCompareStock }: HubHomeProps) {
  return (
    <div className="flex flex-col gap-10">
      <button type="button" onClick={onBack} className="flex items-center gap-2 self-start font-mono text-xs text-[#888] hover:text-white">
        <ArrowLeft size={14} aria-hidden />
        Back to Dashboard
      </button>
      <div className="flex items-center justify-center gap-3">
        <img src={hubPictures.hubLogo} alt="Vizora Logo" className="h-10 w-10" />
        <h1 className="font-display text-xl tracking-[0.5em] text-[#888]">VIZORA</h1>
      </div>
      <Calculator {...calculator} />
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2 lg:grid-cols-3">
        <ToolCard
          title="Snap a Pic"
          subtitle="Snap a pic of a math problem, or something that can be described with math."
          icon={{ image: hubPictures.snapTool }}
          accent="#ec4899"
          onLaunch={() => onOpen('snap')}
        />
        <ToolCard
          title="Compare"
          subtitle="Analyze prices & find better products via Link, Name, or Picture."
          icon={{ image: hubPictures.compareTool }}
          accent="#3b82f6"
          onLaunch={() => onOpen('compare')}
        />
        <ToolCard
          title="Understand"
          subtitle="Understand anything with quizzes & flash cards generated instantly."
          icon={{ image: hubPictures.understandTool }}
          accent="#a855f7"
          onLaunch={() => onOpen('understand')}
        />
      </div>
      <div className="flex h-32 items-center justify-center rounded-3xl border border-white/5 bg-gradient-to-r from-[#111] to-[#1a1a1a]">
        <h2 className="font-display text-3xl font-bold text-white">Investing?</h2>
      </div>
      <div className="grid grid-cols-2 gap-4 md:grid-cols-4">
        {stocks.map((stock) => (
          <StockCard key={stock.symbol} stock={stock} onCompare={() => onCompareStock(stock)} />
        ))}
      </div>
    </div>
  );
}
