// "Snap a Pic": one still from the camera, accepted or retaken, then the streamed analysis.
import { useEffect, useRef, useState } from 'react';
import { Check, RefreshCw, ScanLine, X } from 'lucide-react';
import { logFailure } from '../../foundation/notify';
import { Spinner } from '../../foundation/ui';
import { useObjectUrl } from '../useObjectUrl';
import { AnswerMarkdown } from './AnswerMarkdown';
import { streamAnalysis } from './analysisRequest';
import { captureStill, stopCamera } from './camera';
import { useCamera } from './useCamera';

interface SnapshotToolProps {
  accountID: string;
  onBack: () => void;
}

export const ANALYSIS_ERROR_LINE = '\n\n**Error:** Failed to analyze image.';

export function SnapshotTool({ accountID, onBack }: SnapshotToolProps) {
  const [step, setStep] = useState<'snap_pic' | 'review'>('snap_pic');
  const [still, setStill] = useState<Blob | null>(null);
  const [analysing, setAnalysing] = useState(false);
  const [answer, setAnswer] = useState('');
  const camera = useCamera(step === 'snap_pic' && still === null);
  const preview = useObjectUrl(still);
  const videoRef = useRef<HTMLVideoElement>(null);

  useEffect(() => {
    const video = videoRef.current;
    if (!video || !camera.stream) return;
    video.srcObject = camera.stream;
    // Autoplay of a muted inline video is allowed; a refusal only leaves the first frame.
    Promise.resolve(video.play()).catch(() => {});
  }, [camera.stream]);

  const shoot = async () => {
    const video = videoRef.current;
    if (!video || !camera.stream) return;
    const jpeg = await captureStill(video);
    if (!jpeg) return;
    stopCamera(camera.stream);
    setStill(jpeg);
  };

  const retake = () => {
    setStill(null);
    setAnswer('');
  };

  const analyse = async () => {
    if (!still) return;
    setStep('review');
    setAnalysing(true);
    setAnswer('');
    try {
      await streamAnalysis(accountID, still, (piece) => setAnswer((text) => text + piece));
    } catch (error) {
      logFailure('Error analyzing image:', error);
      setAnswer((text) => text + ANALYSIS_ERROR_LINE);
    } finally {
      setAnalysing(false);
    }
  };

  if (camera.failed) {
    return (
      <div className="mx-auto flex w-full max-w-lg flex-col gap-4">
        <CloseButton onClose={onBack} />
        <p className="text-[#aaa]">There seems to be an issue attempting to access the camera on your device. Ensure access is allowed.</p>
      </div>
    );
  }

  if (step === 'review') {
    return (
      <div className="mx-auto flex w-full max-w-lg flex-col gap-4">
        <header className="flex items-center justify-between">
          <h2 className="flex items-center gap-2 font-display text-2xl font-bold text-white">
            <ScanLine size={22} aria-hidden />
            Analysis
          </h2>
          {!analysing && (
            <button type="button" onClick={onBack} className="rounded-full bg-white px-4 py-1 font-mono text-xs font-bold text-black">
              DONE
            </button>
          )}
        </header>
        {preview && <img src={preview} alt="Captured still" className="w-full rounded-2xl object-contain" />}
        <div data-testid="answer-panel" className="min-h-[300px] overflow-y-auto rounded-2xl border border-white/5 bg-[#111] p-5 text-[#cfcfcf]">
          {answer === '' ? (
            <div className="flex h-[260px] flex-col items-center justify-center gap-3 font-mono text-xs tracking-widest text-[#888]">
              <Spinner className="h-6 w-6" />
              ANALYZING CONTENT...
            </div>
          ) : (
            <>
              <AnswerMarkdown text={answer} />
              {analysing && <span data-testid="typing-cursor" className="inline-block h-4 w-2 animate-pulse bg-blue-500" />}
            </>
          )}
        </div>
      </div>
    );
  }

  return (
    <div className="mx-auto flex w-full max-w-lg flex-col gap-4">
      <CloseButton onClose={onBack} />
      <div className="relative aspect-[3/4] w-full overflow-hidden rounded-3xl bg-black md:aspect-square">
        {still ? (
          preview && <img src={preview} alt="Captured still" className="h-full w-full object-cover" />
        ) : (
          <>
            <video ref={videoRef} data-testid="camera-video" autoPlay muted playsInline className="h-full w-full -scale-x-100 object-cover" />
            <button
              type="button"
              aria-label="Take picture"
              disabled={!camera.stream}
              onClick={() => void shoot()}
              className="absolute bottom-6 left-1/2 flex h-20 w-20 -translate-x-1/2 items-center justify-center rounded-full border-4 border-white disabled:opacity-40"
            >
              <span className="h-16 w-16 rounded-full bg-white" />
            </button>
          </>
        )}
      </div>
      {still && (
        <>
          <h3 className="text-center font-display text-xl font-bold text-white">Is this image good?</h3>
          <div className="grid grid-cols-2 gap-3">
            <button
              type="button"
              onClick={retake}
              className="flex items-center justify-center gap-2 rounded-2xl border border-white/10 bg-white/5 py-3 font-mono text-sm font-bold text-white"
            >
              <RefreshCw size={16} aria-hidden />
              RETAKE
            </button>
            <button
              type="button"
              onClick={() => void analyse()}
              className="flex items-center justify-center gap-2 rounded-2xl bg-white py-3 font-mono text-sm font-bold text-black"
            >
              <Check size={16} aria-hidden />
              ANALYZE
            </button>
          </div>
        </>
      )}
    </div>
  );
}

function CloseButton({ onClose }: { onClose: () => void }) {
  return (
    <button
      type="button"
      aria-label="Close"
      onClick={onClose}
      className="flex h-10 w-10 items-center justify-center self-start rounded-full bg-white/10 text-white hover:bg-white/20"
    >
      <X size={18} aria-hidden />
    </button>
  );
}
