// The "Vizora" tab: the hub's home content or one of its tools, switched here.
import { lazy, Suspense, useState } from 'react';
import type { ToolViewProps } from '../foundation/tools/toolTypes';
import { BackPill } from './BackPill';
import { useCalculator } from './calculator/useCalculator';
import { HubHome } from './HubHome';
import { ProductCompareTool } from './product/ProductCompareTool';
import type { StockQuote } from './stocks/stockQuote';
import { useStockList } from './stocks/useStockList';
import { StudyTool } from './study/StudyTool';

// The two tools that show rendered Markdown bring the renderer with them when opened,
// so the hub's home content does not wait for it.
const SnapshotTool = lazy(() => import('./snapshot/SnapshotTool').then((module) => ({ default: module.SnapshotTool })));
const StockCompareTool = lazy(() => import('./stockCompare/StockCompareTool').then((module) => ({ default: module.StockCompareTool })));

export type HubView = 'home' | 'snap' | 'compare' | 'understand' | 'comparing_stock';

export function HubTool({ accountID, setActiveTab }: ToolViewProps) {
  const [view, setView] = useState<HubView>('home');
  const [selectedStock, setSelectedStock] = useState<StockQuote | null>(null);
  // Kept here, not in the home content, so the calculator and the list survive a tool visit.
  const calculator = useCalculator();
  const stocks = useStockList();
  const goHome = () => setView('home');

  return (
    <div className="relative overflow-hidden rounded-3xl bg-[#0a0a0a] text-[#eaeaea]">
      <div aria-hidden className="pointer-events-none absolute inset-0 bg-gradient-to-b from-[#141414] via-[#0a0a0a] to-[#050505]" />
      {view === 'understand' && <StudyBackdrop />}
      <div className="relative mx-auto flex max-w-[1280px] flex-col gap-6 p-4 md:p-8">
        {view === 'home' && (
          <HubHome
            calculator={calculator}
            stocks={stocks}
            onBack={() => setActiveTab('Home')}
            onOpen={setView}
            onCompareStock={(stock) => {
              setSelectedStock(stock);
              setView('comparing_stock');
            }}
          />
        )}
        {view === 'snap' && (
          <Suspense fallback={null}>
            <SnapshotTool accountID={accountID} onBack={goHome} />
          </Suspense>
        )}
        {view === 'understand' && <StudyTool accountID={accountID} onBack={goHome} />}
        {view === 'compare' && (
          <>
            <BackPill onBack={goHome} />
            <ProductCompareTool accountID={accountID} />
          </>
        )}
        {view === 'comparing_stock' && selectedStock && (
          <>
            <BackPill onBack={goHome} />
            <Suspense fallback={null}>
              <StockCompareTool baseStock={selectedStock} accountID={accountID} />
            </Suspense>
          </>
        )}
      </div>
    </div>
  );
}

/** Two slowly pulsing blurred discs behind the study tool. */
function StudyBackdrop() {
  return (
    <div aria-hidden className="pointer-events-none absolute inset-0">
      <div className="absolute -top-24 -left-24 h-96 w-96 animate-pulse rounded-full bg-pink-500/20 blur-3xl" />
      <div className="absolute -right-24 -bottom-24 h-96 w-96 animate-pulse rounded-full bg-cyan-400/20 blur-3xl" />
    </div>
  );
}
