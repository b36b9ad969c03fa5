// Every request of the apps platform, each with exactly the headers of its row. The
// registration and the key check differ from the rest of the client: registration sends
// only `fw` and its JSON as text, the key check only `Content-Type`. The console sends
// `Content-Type` and the developer key, the catalogue no header of its own.
import { FW, JSON_CONTENT, developerHeader, endpoints, serviceRequest, type ServiceOutcome } from '../foundation/api';

export function registerDeveloper(developerKey: string, accountID: string): Promise<ServiceOutcome<undefined>> {
  return serviceRequest(endpoints.registerDeveloper, {
    headers: { ...FW },
    body: JSON.stringify({ developer_api_key: developerKey, developer_account_id: accountID }),
    read: 'none',
  });
}

export function checkDeveloperKey(typedKey: string): Promise<ServiceOutcome<undefined>> {
  return serviceRequest(endpoints.developerApiExists, {
    headers: { ...JSON_CONTENT },
    body: JSON.stringify({ developer_api_key: typedKey }),
    read: 'none',
  });
}

export function fetchBackends(developerKey: string): Promise<ServiceOutcome<unknown>> {
  return serviceRequest(endpoints.developersBackends, { headers: { ...JSON_CONTENT, ...developerHeader(developerKey) } });
}

export function fetchFrontends(developerKey: string): Promise<ServiceOutcome<unknown>> {
  return serviceRequest(endpoints.developersFrontends, { headers: { ...JSON_CONTENT, ...developerHeader(developerKey) } });
}

export interface AppIdentity {
  app_id: string;
  app_name: string;
}

export function setFrontendLive(developerKey: string, app: AppIdentity): Promise<ServiceOutcome<undefined>> {
  return serviceRequest(endpoints.setFrontendToLive, {
    headers: { ...JSON_CONTENT, ...developerHeader(developerKey) },
    body: JSON.stringify({ app_name: app.app_name, app_id: app.app_id }),
    read: 'none',
  });
}

export function setFrontendNotLive(developerKey: string, app: AppIdentity): Promise<ServiceOutcome<undefined>> {
  return serviceRequest(endpoints.setFrontendToNotLive, {
    headers: { ...JSON_CONTENT, ...developerHeader(developerKey) },
    body: JSON.stringify({ app_name: app.app_name, app_id: app.app_id }),
    read: 'none',
  });
}

export function fetchBackendDenialReason(developerKey: string, app: AppIdentity): Promise<ServiceOutcome<unknown>> {
  return serviceRequest(endpoints.reasonForBackendDenial, {
    headers: { ...JSON_CONTENT, ...developerHeader(developerKey) },
    body: JSON.stringify({ app_id: app.app_id, app_name: app.app_name }),
  });
}

export function fetchFrontendDenialReason(developerKey: string, buildID: string, appName: string): Promise<ServiceOutcome<unknown>> {
  return serviceRequest(endpoints.reasonForFrontendDenial, {
    headers: { ...JSON_CONTENT, ...developerHeader(developerKey) },
    body: JSON.stringify({ build_id: buildID, app_name: appName }),
  });
}

export function fetchCommunications(developerKey: string, appID: string): Promise<ServiceOutcome<unknown>> {
  return serviceRequest(endpoints.getCommunications, {
    headers: { ...JSON_CONTENT, ...developerHeader(developerKey) },
    body: JSON.stringify({ app_id: appID }),
  });
}

export function sendReviewerMessage(developerKey: string, app: AppIdentity, message: string, timestamp: string): Promise<ServiceOutcome<undefined>> {
  return serviceRequest(endpoints.sendReviewerMessage, {
    headers: { ...JSON_CONTENT, ...developerHeader(developerKey), from: 'dev' },
    body: JSON.stringify({ app_id: app.app_id, app_name: app.app_name, message, timestamp }),
    read: 'none',
  });
}

export function fetchLiveApps(): Promise<ServiceOutcome<unknown>> {
  return serviceRequest(endpoints.liveApps, {});
}
