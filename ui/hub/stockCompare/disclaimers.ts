// The two fixed texts under every comparison, word for word.
export const DISCLAIMERS = [
  'The information presented is for informational and educational purposes only and does not constitute financial, investment, or trading advice. Any indications of short-term or long-term preference, as well as accompanying explanations, are analytical opinions derived from historical and contemporary market data and should not be interpreted as recommendations, endorsements, or solicitations to buy or sell any security.',
  'This analysis is general in nature, does not consider your individual financial situation, objectives, or risk tolerance, and no fiduciary relationship is created. Financial markets are inherently volatile, and past performance is not indicative of future results. You are solely responsible for any investment decisions made based on this information.',
] as const;
