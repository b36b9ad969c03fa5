// "Compare": finds better-priced alternatives to a product named by link, photo or name.
import { useRef, useState, type ReactNode } from 'react';
import { ArrowRight, ChevronLeft, ChevronRight, Image, Link2, ScanLine, Type } from 'lucide-react';
import { logFailure, showMessage } from '../../foundation/notify';
import { openInSystemBrowser } from '../../foundation/platform';
import { Spinner } from '../../foundation/ui';
import { useObjectUrl } from '../useObjectUrl';
import { megabytes, resultFromPicture, resultFromTypedText, type CompareMethod, type ComparisonResult } from './productComparison';
import { comparePicture, compareTyped } from './productRequests';

type Step = 'menu' | 'input' | 'file-preview' | 'review';

export const LINK_PLACEHOLDER = 'e.g. https://store.example.com/product/12345';

export function ProductCompareTool({ accountID }: { accountID: string }) {
  const [step, setStep] = useState<Step>('menu');
  const [method, setMethod] = useState<CompareMethod | null>(null);
  const [typed, setTyped] = useState('');
  const [file, setFile] = useState<File | null>(null);
  const [result, setResult] = useState<ComparisonResult | null>(null);
  const [analysing, setAnalysing] = useState(false);
  const preview = useObjectUrl(file);
  const picker = useRef<HTMLInputElement>(null);

  const reset = () => {
    setStep('menu');
    setMethod(null);
    setTyped('');
    setFile(null);
    setResult(null);
    // Cleared so that picking the same file again counts as a new choice.
    if (picker.current) picker.current.value = '';
  };

  const choose = (chosen: CompareMethod) => {
    setMethod(chosen);
    if (chosen === 'picture') picker.current?.click();
    else setStep('input');
  };

  const picked = (files: FileList | null) => {
    const first = files?.[0];
    if (!first) return; // cancelled: nothing changes
    setFile(first);
    setStep('file-preview');
  };

  const scanPicture = async () => {
    if (!file) return;
    setAnalysing(true);
    try {
      setResult(resultFromPicture(await comparePicture(accountID, file)));
      setStep('review');
    } catch (error) {
      logFailure('Upload error:', error);
      showMessage('Upload failed. Ensure backend is running.');
    } finally {
      setAnalysing(false);
    }
  };

  const analyseTyped = async () => {
    if (method !== 'name' && method !== 'link') return;
    setAnalysing(true);
    try {
      const answer = await compareTyped(accountID, method, typed);
      setResult(resultFromTypedText(typed, answer));
      setAnalysing(false);
      setStep('review');
    } catch {
      setAnalysing(false);
      showMessage('Failed to compare. Try again.');
    }
  };

  return (
    <div className="mx-auto flex w-full max-w-lg flex-col gap-6">
      <input
        ref={picker}
        type="file"
        accept="image/*"
        data-testid="picture-picker"
        hidden
        onChange={(event) => picked(event.target.files)}
      />
      {step !== 'review' && (
        <header className="flex flex-col gap-2">
          <h2 className="font-display text-4xl leading-tight font-bold text-white">
            Compare
            <br />
            <span className="text-[#666]">Products</span>
          </h2>
          <p className="text-sm text-[#888]">Find better prices and alternatives using AI vision or links.</p>
        </header>
      )}

      {step === 'menu' && (
        <section className="flex flex-col gap-3">
          <span className="font-mono text-[10px] tracking-widest text-[#666]">Select Input Method</span>
          <MethodRow icon={<Link2 size={18} />} title="Paste Link" subtitle="Analyze from a store URL" onChoose={() => choose('link')} />
          <MethodRow icon={<Image size={18} />} title="Upload Picture" subtitle="Scan a product photo" onChoose={() => choose('picture')} />
          <MethodRow icon={<Type size={18} />} title="Product Name" subtitle="Search by specific model" onChoose={() => choose('name')} />
        </section>
      )}

      {step === 'input' && (
        <section className="flex flex-col gap-4">
          <TextBack label="BACK" onBack={reset} />
          <label className="flex flex-col gap-2">
            <span className="font-mono text-xs text-[#888]">{method === 'link' ? 'Product URL' : 'Product Name'}</span>
            <input
              type="text"
              autoFocus
              value={typed}
              placeholder={method === 'link' ? LINK_PLACEHOLDER : 'e.g. Sony WH-1000XM5'}
              onChange={(event) => setTyped(event.target.value)}
              className="rounded-2xl border border-white/10 bg-[#111] px-4 py-3 text-white placeholder:text-[#555] focus:border-white/30 focus:outline-none"
            />
          </label>
          <button
            type="button"
            disabled={typed === ''}
            onClick={() => void analyseTyped()}
            className="flex items-center justify-center gap-2 rounded-2xl bg-white py-3 font-mono text-sm font-bold text-black disabled:opacity-40"
          >
            {analysing ? (
              <>
                <Spinner /> ANALYZING...
              </>
            ) : (
              <>
                ANALYZE DETAILS <ArrowRight size={16} aria-hidden />
              </>
            )}
          </button>
        </section>
      )}

      {step === 'file-preview' && file && (
        <section className="flex flex-col gap-4">
          <TextBack label="CANCEL" onBack={reset} />
          <div className="relative aspect-square overflow-hidden rounded-3xl bg-gradient-to-b from-[#1a1a1a] to-black md:aspect-[4/3]">
            {preview && <img src={preview} alt="Chosen product" className="h-full w-full object-contain" />}
            <div className="absolute inset-x-0 bottom-0 flex items-center justify-between gap-3 bg-black/60 px-4 py-2 font-mono text-xs text-white">
              <span className="truncate">{file.name}</span>
              <span className="shrink-0 text-[#aaa]">{megabytes(file.size)}</span>
            </div>
          </div>
          <button
            type="button"
            disabled={analysing}
            onClick={() => void scanPicture()}
            className="flex items-center justify-center gap-2 rounded-2xl bg-blue-600 py-3 font-mono text-sm font-bold text-white disabled:opacity-60"
          >
            {analysing ? (
              <>
                <Spinner /> ANALYZING...
              </>
            ) : (
              <>
                <ScanLine size={16} aria-hidden /> SCAN PRODUCT
              </>
            )}
          </button>
          {!analysing && (
            <button type="button" onClick={() => picker.current?.click()} className="text-sm text-[#888] underline hover:text-white">
              Select a different image
            </button>
          )}
        </section>
      )}

      {step === 'review' && result && <ComparisonReview result={result} method={method} onClose={reset} />}
    </div>
  );
}

function MethodRow({ icon, title, subtitle, onChoose }: { icon: ReactNode; title: string; subtitle: string; onChoose: () => void }) {
  return (
    <button
      type="button"
      onClick={onChoose}
      className="flex items-center gap-4 rounded-2xl border border-white/5 bg-[#0f0f0f] p-4 text-left hover:border-white/15"
    >
      <span className="flex h-10 w-10 items-center justify-center rounded-full bg-white/10 text-white">{icon}</span>
      <span className="flex flex-1 flex-col">
        <span className="font-bold text-white">{title}</span>
        <span className="text-sm text-[#888]">{subtitle}</span>
      </span>
      <ChevronRight size={18} className="text-[#666]" aria-hidden />
    </button>
  );
}

function TextBack({ label, onBack }: { label: string; onBack: () => void }) {
  return (
    <button type="button" onClick={onBack} className="flex items-center gap-1 self-start font-mono text-xs text-[#888] hover:text-white">
      <ChevronLeft size={14} aria-hidden />
      {label}
    </button>
  );
}

function ComparisonReview({ result, method, onClose }: { result: ComparisonResult; method: CompareMethod | null; onClose: () => void }) {
  return (
    <section className="flex flex-col gap-5">
      <header className="flex items-center justify-between">
        <h2 className="font-display text-3xl font-bold text-white">Results</h2>
        <button type="button" onClick={onClose} className="rounded-full bg-white/10 px-3 py-1 font-mono text-xs text-white hover:bg-white/20">
          CLOSE
        </button>
      </header>
      <div className="flex flex-col gap-2 rounded-3xl border border-white/5 bg-[#0f0f0f] p-5">
        <span className="self-start rounded-full bg-white/10 px-2 py-0.5 font-mono text-[10px] tracking-widest text-[#aaa]">
          {method === 'picture' ? 'DETECTED' : 'PRODUCT'}
        </span>
        <p data-testid="detected-product" className="font-display text-2xl font-bold text-white">
          {result.productDetected || 'Unknown Item'}
        </p>
        {method === 'picture' && <p className="font-mono text-lg text-[#aaa]">${result.presumptivePrice || '0.00'}</p>}
      </div>
      <span className="flex items-center gap-2 font-mono text-xs tracking-widest text-[#888]">
        <span className="h-2 w-2 rounded-full bg-green-500" />
        Better Alternatives
      </span>
      {result.alternatives.length === 0 ? (
        <p className="text-sm text-[#888]">No alternatives found.</p>
      ) : (
        result.alternatives.map((alternative, index) => (
          <article key={index} data-testid="alternative" className="flex flex-col gap-2 rounded-2xl border border-white/5 bg-[#0f0f0f] p-4">
            <span className="font-bold text-white">{alternative.alternativeName}</span>
            <span className="font-mono text-green-400">${alternative.alternativePrice}</span>
            <p className="text-sm text-[#888]">{alternative.explanation}</p>
            {alternative.link !== '' && (
              <a
                href={alternative.link}
                target="_blank"
                rel="noreferrer noopener"
                onClick={(event) => {
                  // The system browser shows the deal; the app window stays where it is.
                  event.preventDefault();
                  openInSystemBrowser(alternative.link).catch((error: unknown) => logFailure('Open link error:', error));
                }}
                className="flex items-center gap-2 self-start rounded-xl bg-white/10 px-3 py-2 font-mono text-xs font-bold text-white hover:bg-white/20"
              >
                VIEW DEAL <ArrowRight size={14} aria-hidden />
              </a>
            )}
          </article>
        ))
      )}
    </section>
  );
}
