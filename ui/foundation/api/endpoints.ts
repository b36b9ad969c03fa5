// Every request of the Service API, by name: method and path. Headers and bodies are
// chosen at each call site (see headers.ts).

export interface Endpoint {
  readonly method: 'GET' | 'POST';
  readonly path: string;
}

const get = (path: string): Endpoint => ({ method: 'GET', path });
const post = (path: string): Endpoint => ({ method: 'POST', path });

export const endpoints = {
  // Session and sign-in
  deleteShareId: post('/api/delete_share_id'),
  warmUp: get('/api/test67'),
  doesAccountIdExist: get('/api/does_account_id_exist'),
  login: post('/api/login'),
  loginWithGoogle: post('/api/login_with_google2'),
  createSignup: post('/api/csu'),
  confirmSignup: post('/api/csu2'),
  // Dashboard and account settings
  user: get('/api/user'),
  userPicture: get('/api/get_user_pfp'),
  creditUsageHistory: get('/api/get_credit_usage_history'),
  updateUsername: post('/api/update_username'),
  confirmEmail: post('/api/confirm_email'),
  updateEmail: post('/api/update_email'),
  updatePassword: post('/api/update_password'),
  deleteAccount: post('/api/delete_account'),
  // Assistant chat
  chatsForUser: get('/api/get_chats_for_user'),
  startChat: post('/api/start_aichat'),
  sendChat: post('/api/send_aichat'),
  // Documents
  getNotes: get('/api/tarvel/webapp/get_notes'),
  saveNote: post('/api/save_note'),
  sentenceCompletions: post('/api/generate_sentence_completions'),
  paragraphCompletions: post('/api/generate_paragraph_completions'),
  createDocumentShareId: post('/api/create_document_share_id'),
  handleUploads: post('/api/handle_uploads'),
  // Writing tools
  quickRewrite: post('/api/quick_rewrite_jr'),
  quickProof: post('/api/quick_proof'),
  // Visual-intelligence hub
  stockInfo: get('/api/vizora/get_stock_info'),
  cameraCalculate: post('/api/vizora/camera/calculate'),
  compareProductByImage: post('/api/vizora/image/compare_product'),
  compareProductByName: post('/api/vizora/name/compare_product'),
  compareProductByLink: post('/api/vizora/link/compare_product'),
  compareStocks: post('/api/vizora/compare_stocks'),
  generateQuiz: post('/api/generate_quiz'),
  generateFlashcards: post('/api/generate_flashcards'),
  // Developer apps platform
  registerDeveloper: post('/api/zandel_apps/register_developer'),
  developerApiExists: post('/api/zandel_apps/developer_api_exists'),
  developersBackends: get('/api/zandel_apps/get_developers_backends'),
  developersFrontends: get('/api/zandel_apps/get_developers_frontends'),
  setFrontendToLive: post('/api/zandel_apps/set_frontend_to_live'),
  setFrontendToNotLive: post('/api/zandel_apps/set_frontend_to_not_live'),
  reasonForBackendDenial: post('/api/zandel_apps/reason_for_backend_denial'),
  reasonForFrontendDenial: post('/api/zandel_apps/reason_for_frontend_denial'),
  getCommunications: post('/api/zandel_apps/get_communications'),
  sendReviewerMessage: post('/api/zandel_apps/send_reviewer_message'),
  liveApps: get('/api/zandel_apps/live_apps'),
} as const satisfies Record<string, Endpoint>;
