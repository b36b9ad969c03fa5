// The developer's apps as the console shows them, read from the service's answers. The
// answers are outside input: members of the wrong type are read as absent, so a bad
// record cannot break the screen.

export interface PayloadField {
  name: string;
  type: string;
}

export interface BackendAction {
  actionId?: string;
  entrypoint: string;
  createdAt: string;
  required_payload: PayloadField[];
}

export interface FrontendRecord {
  app_name: string;
  authorized: string;
  /** "LIVE", "NOT_LIVE" or "DELETED". */
  frontend_status: string;
  /** A build still under review holds "STAGING:". */
  build_id: string;
  frontend_path: string;
}

export interface DeveloperApp {
  app_id: string;
  app_name: string;
  author: string;
  desc: string;
  /** Review state of the backend. */
  authorized: string;
  /** "LIVE" when the backend is live. */
  app_status: string;
  actions: BackendAction[];
  source_code: string;
  /** The first frontend with exactly this app's name, attached by the client. */
  frontend: FrontendRecord | null;
}

export interface ReviewMessage {
  /** "dev" for the developer; anything else is a reviewer. */
  from: string;
  message: string;
}

export interface LiveApp {
  id: string;
  name: string;
  category: string;
  author: string;
  description: string;
}

type Fields = Record<string, unknown>;

function asObject(value: unknown): Fields | null {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Fields) : null;
}

function text(fields: Fields, name: string): string {
  const value = fields[name];
  return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '';
}

/** The objects of an answer's array member; an absent or malformed member is an empty list. */
function objectsOf(answer: unknown, member: string): Fields[] {
  const list = asObject(answer)?.[member];
  if (!Array.isArray(list)) return [];
  return list.map(asObject).filter((item): item is Fields => item !== null);
}

function readAction(fields: Fields): BackendAction {
  const actionId = fields.actionId;
  return {
    actionId: typeof actionId === 'string' ? actionId : undefined,
    entrypoint: text(fields, 'entrypoint'),
    createdAt: text(fields, 'createdAt'),
    required_payload: objectsOf(fields, 'required_payload').map((field) => ({ name: text(field, 'name'), type: text(field, 'type') })),
  };
}

function readFrontend(fields: Fields): FrontendRecord {
  return {
    app_name: text(fields, 'app_name'),
    authorized: text(fields, 'authorized'),
    frontend_status: text(fields, 'frontend_status'),
    build_id: text(fields, 'build_id'),
    frontend_path: text(fields, 'frontend_path'),
  };
}

/** The frontends of a `Frontends` answer, in order. */
export function frontendsFrom(answer: unknown): FrontendRecord[] {
  return objectsOf(answer, 'Frontends').map(readFrontend);
}

/**
 * The apps of a `Backends` answer in order, each with the first frontend whose
 * `app_name` equals its own exactly.
 */
export function appsFrom(backendsAnswer: unknown, frontends: FrontendRecord[]): DeveloperApp[] {
  return objectsOf(backendsAnswer, 'Backends').map((fields) => {
    const appName = text(fields, 'app_name');
    return {
      app_id: text(fields, 'app_id'),
      app_name: appName,
      author: text(fields, 'author'),
      desc: text(fields, 'desc'),
      authorized: text(fields, 'authorized'),
      app_status: text(fields, 'app_status'),
      actions: objectsOf(fields, 'actions').map(readAction),
      source_code: text(fields, 'source_code'),
      frontend: frontends.find((frontend) => frontend.app_name === appName) ?? null,
    };
  });
}

/** The messages of a `Communications` answer, in order. */
export function messagesFrom(answer: unknown): ReviewMessage[] {
  return objectsOf(answer, 'Communications').map((fields) => ({ from: text(fields, 'from'), message: text(fields, 'message') }));
}

/** The `Reason` of a denial answer; empty when there is none. */
export function reasonFrom(answer: unknown): string {
  const fields = asObject(answer);
  return fields ? text(fields, 'Reason') : '';
}

/** The live apps of an `Apps` answer, in order. */
export function liveAppsFrom(answer: unknown): LiveApp[] {
  return objectsOf(answer, 'Apps').map((fields) => ({
    id: text(fields, 'id'),
    name: text(fields, 'name'),
    category: text(fields, 'category'),
    author: text(fields, 'author'),
    description: text(fields, 'description'),
  }));
}
