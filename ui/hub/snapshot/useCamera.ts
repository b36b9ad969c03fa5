// The live camera while `wanted` holds: asked for when it starts holding, every track
// stopped when it stops holding or the view goes away (however it is left).
import { useEffect, useState } from 'react';
import { logFailure } from '../../foundation/notify';
import { CAMERA_REQUEST, stopCamera } from './camera';

export interface CameraState {
  stream: MediaStream | null;
  failed: boolean;
}

export function useCamera(wanted: boolean): CameraState {
  const [stream, setStream] = useState<MediaStream | null>(null);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    if (!wanted || failed) return;
    let current = true;
    let obtained: MediaStream | null = null;
    navigator.mediaDevices
      .getUserMedia(CAMERA_REQUEST)
      .then((live) => {
        obtained = live;
        // A camera that arrives after the view moved on is released at once.
        if (current) setStream(live);
        else stopCamera(live);
      })
      .catch((error: unknown) => {
        logFailure('Error accessing camera:', error);
        if (current) setFailed(true);
      });
    return () => {
      current = false;
      stopCamera(obtained);
      setStream(null);
    };
  }, [wanted, failed]);

  return { stream, failed };
}
