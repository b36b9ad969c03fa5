// The fake service's answer for every endpoint of the Service API when a test has not
// registered its own: a plausible success with the member names the pages read.
import type { Handler, RecordedRequest } from './serviceTypes';

/** The account every default sign-in and user answer describes. */
export const DEFAULT_ACCOUNT = {
  AccountID: 'acct-e2e-0001',
  Username: 'e2e_user',
  Email: 'e2e.user@example.com',
} as const;

/** A 1×1 PNG, Base64: the default profile picture. */
export const DEFAULT_PFP_BASE64 =
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

/** The pieces of the default chat answer; the page joins them into "Hello from Ilvo". */
export const DEFAULT_CHAT_PIECES = ['Hello', 'from', 'Ilvo'] as const;

const ok = (json: unknown): Handler => () => ({ status: 200, json });

/** Parses a JSON (or JSON text) body, or {} when it is not JSON. */
function bodyObject(request: RecordedRequest): Record<string, unknown> {
  try {
    const parsed: unknown = request.json();
    return parsed && typeof parsed === 'object' ? (parsed as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

const week = [
  { name: 'Mon', usage: 1.5 },
  { name: 'Tue', usage: 3 },
  { name: 'Wed', usage: 0.5 },
  { name: 'Thu', usage: 2 },
  { name: 'Fri', usage: 4.25 },
  { name: 'Sat', usage: 0 },
  { name: 'Sun', usage: 1 },
];

const sampleThread = {
  ChatID: 'chat-e2e-1',
  ChatTitle: 'Sample thread',
  lastDateSent: '2025-03-07T10:15:00.000Z',
  chats: [
    { MessageID: 'm-1', ContentType: 'String', MessageContent: 'Hi Ilvo', userSent: true },
    { MessageID: 'm-2', ContentType: 'String', MessageContent: 'Hello! How can I help?', userSent: false },
  ],
};

const sampleStocks = [
  { Symbol: 'AAPL', Price: '189.84', Change: '1.23', ChangePercent: '0.65%', Open: '188.00', High: '190.10', Low: '187.50', PrevClose: '188.61' },
  { Symbol: 'TSLA', Price: '172.10', Change: '-3.40', ChangePercent: '-1.94%', Open: '175.00', High: '176.20', Low: '170.90', PrevClose: '175.50' },
];

const sampleAlternatives = [
  { AlternativeName: 'Budget Kettle', AlternativePrice: '19.99', Explanation: 'Same capacity, lower price.', Link: 'https://shop.example.com/kettle' },
];

export const defaultAnswers: Record<string, Handler> = {
  // Sign-in and sign-up
  'GET /api/test67': ok({}),
  'GET /api/does_account_id_exist': (request) => ({
    json: { Exists: true, AccountID: request.headers['account-id'] ?? DEFAULT_ACCOUNT.AccountID, Username: DEFAULT_ACCOUNT.Username, Email: DEFAULT_ACCOUNT.Email },
  }),
  'POST /api/login': ok({ ...DEFAULT_ACCOUNT }),
  'POST /api/login_with_google2': ok({ ...DEFAULT_ACCOUNT }),
  'POST /api/csu': ok({ Message: DEFAULT_ACCOUNT.AccountID }),
  'POST /api/csu2': ok({}),

  // Dashboard frame, home and settings
  'GET /api/user': ok({ UserInfo: { ...DEFAULT_ACCOUNT } }),
  'GET /api/get_user_pfp': ok({ PFP: DEFAULT_PFP_BASE64 }),
  'GET /api/get_credit_usage_history': ok({ CurrentWeek: 'w', CreditUsageHistory: { w: week } }),
  'POST /api/update_username': ok({}),
  'POST /api/confirm_email': ok({ Code: 123456 }),
  'POST /api/update_email': ok({}),
  'POST /api/update_password': ok({}),
  'POST /api/delete_account': ok({}),
  'POST /api/delete_share_id': ok({}),

  // Assistant chat
  'GET /api/get_chats_for_user': ok({ Chats: [sampleThread] }),
  'POST /api/start_aichat': ok({ ChatID: 'chat-e2e-new' }),
  'POST /api/send_aichat': () => ({
    headers: { 'Content-Type': 'text/event-stream; charset=utf-8' },
    chunks: [...DEFAULT_CHAT_PIECES.map((piece) => `data: ${piece}\n`), 'data: [DONE]\n'],
  }),

  // Documents
  'GET /api/tarvel/webapp/get_notes': ok({
    Notes: [{ Name: 'Groceries', Content: '# Groceries\n\n- milk\n- bread', Created: '2025-03-07T10:15:00.000Z' }],
  }),
  'POST /api/save_note': ok({}),
  'POST /api/generate_sentence_completions': ok({ PossiblePhrases: ['and then some', 'as expected'] }),
  'POST /api/generate_paragraph_completions': ok({ PossibleCompletions: ['A whole new paragraph.'] }),
  'POST /api/create_document_share_id': ok({ DocumentShareID: 'share-e2e-1' }),
  'POST /api/handle_uploads': ok({ Data: [{ Title: 'Imported photo', Notes: 'Text read from the photo.' }] }),

  // Writing tools
  'POST /api/quick_rewrite_jr': ok({ EntireNewEssay: 'The **rewritten** text.' }),
  'POST /api/quick_proof': ok({
    ordered_keys: ['Grammar', 'Clarity'],
    Grammar: { Grade: 'A', ExplanationOfGrade: 'No **grammar** errors.' },
    Clarity: { Grade: 8, ExplanationOfGrade: 'Mostly clear.' },
  }),

  // Visual-intelligence hub
  'GET /api/vizora/get_stock_info': ok({ StockInfo: sampleStocks }),
  'POST /api/vizora/camera/calculate': () => ({
    headers: { 'Content-Type': 'text/plain; charset=utf-8' },
    chunks: ['## Result\n\n', 'The answer is $x = 2$.'],
  }),
  'POST /api/vizora/image/compare_product': ok({
    ProductDetected: 'Electric Kettle',
    PresumptivePrice: '39.99',
    ProductLink: 'https://shop.example.com/original',
    Alternatives: sampleAlternatives,
  }),
  'POST /api/vizora/name/compare_product': ok({ Alternatives: sampleAlternatives }),
  'POST /api/vizora/link/compare_product': ok({ Alternatives: sampleAlternatives }),
  'POST /api/vizora/compare_stocks': (request) => {
    const body = bodyObject(request);
    const base = String(body.stock_to_compare ?? 'AAPL');
    const other = String(body.interested_stock ?? 'TSLA');
    return {
      json: {
        [`$${base}_COMPARISON`]: { Pros: ['Strong cash flow'], Cons: ['High valuation'] },
        [`$${other}_COMPARISON`]: { Pros: ['Fast growth'], Cons: ['Volatile'] },
        RecommendedShortTerm: base,
        ReasonForShortTermRecommendation: 'Steadier in the short run.',
        RecommendedLongTerm: other,
        ReasonForLongTermRecommendation: 'More room to grow.',
      },
    };
  },
  'POST /api/generate_quiz': ok({
    Quiz: {
      questions: {
        'What is 2 + 2?': { answers: ['3', '4', '5'], right_answer: '4' },
        'Which planet is red?': { answers: ['Mars', 'Venus'], right_answer: 'Mars' },
      },
    },
  }),
  'POST /api/generate_flashcards': ok({ Flashcards: { Photosynthesis: 'How plants make food from light.', Osmosis: 'Water moving through a membrane.' } }),

  // Developer apps platform
  'POST /api/zandel_apps/register_developer': ok({}),
  'POST /api/zandel_apps/developer_api_exists': ok({}),
  'GET /api/zandel_apps/get_developers_backends': ok({
    Backends: [
      {
        app_id: 'app-e2e-1',
        app_name: 'weather',
        author: 'e2e_user',
        desc: 'Weather lookups',
        authorized: 'AUTHORIZED',
        app_status: 'LIVE',
        actions: [{ actionId: 'a1', entrypoint: 'get_weather', createdAt: '2025-03-07T10:15:00.000Z', required_payload: [{ name: 'city', type: 'string' }] }],
        source_code: 'def get_weather(city):\n    return "sunny"\n',
      },
    ],
  }),
  'GET /api/zandel_apps/get_developers_frontends': ok({
    Frontends: [{ app_name: 'weather', authorized: 'AUTHORIZED', frontend_status: 'LIVE', build_id: 'build-1', frontend_path: 'weather' }],
  }),
  'POST /api/zandel_apps/set_frontend_to_live': ok({}),
  'POST /api/zandel_apps/set_frontend_to_not_live': ok({}),
  'POST /api/zandel_apps/reason_for_backend_denial': ok({ Reason: 'Missing description.' }),
  'POST /api/zandel_apps/reason_for_frontend_denial': ok({ Reason: 'Broken layout.' }),
  'POST /api/zandel_apps/get_communications': ok({
    Communications: [
      { from: 'reviewer', message: 'Please add a description.' },
      { from: 'dev', message: 'Done.' },
    ],
  }),
  'POST /api/zandel_apps/send_reviewer_message': ok({}),
  'GET /api/zandel_apps/live_apps': ok({
    Apps: [{ id: 'live-1', name: 'weather', category: 'Utilities', author: 'e2e_user', description: 'Weather lookups' }],
  }),
};
