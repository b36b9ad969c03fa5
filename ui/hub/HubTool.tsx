// The "Vizora" tab: the hub's home content or one of its tools, switched here.
import { lazy, Suspense, useRef, useState } from 'react';
import { useFocusRescue } from '../foundation/ui';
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
  // Opening a tool removes its card, and going back removes the back button: the hub keeps focus.
  const hub = useRef<HTMLDivElement>(null);
  useFocusRescue(hub, view);

  return (
    <div ref={hub} tabIndex={-1} className="relative overflow-hidden rounded-3xl bg-[#0a0a0a] text-[#eaeaea] outline-none">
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

/**
 * Two soft glows behind the study tool, painted once: radial gradients that fade out the way
 * a blurred disc does. A pulsing blur filter here kept half a core busy re-compositing every
 * frame while the screen sat idle.
 */
function StudyBackdrop() {
  return (
    <div aria-hidden data-testid="study-backdrop" className="pointer-events-none absolute inset-0">
      <div className="absolute -top-48 -left-48 h-[36rem] w-[36rem] rounded-full bg-[radial-gradient(closest-side,rgb(236_72_153/0.2),rgb(236_72_153/0.08)_55%,transparent)]" />
      <div className="absolute -right-48 -bottom-48 h-[36rem] w-[36rem] rounded-full bg-[radial-gradient(closest-side,rgb(34_211_238/0.2),rgb(34_211_238/0.08)_55%,transparent)]" />
    </div>
  );
}
